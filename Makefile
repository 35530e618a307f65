# The two commands of the README, plus benchmarks and formatting.
JOBS ?= $(shell nproc)
DEMO_PORT ?= 8787
export CCACHE_DIR ?= $(HOME)/.cache/ccache

.PHONY: deps run test test-default test-win32 check-includes bench format clean

deps:
	@bash scripts/install-deps.sh

# The whole suite once, in the AddressSanitizer + UndefinedBehaviorSanitizer build (what CI runs).
test: deps
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

# The same suite in the plain debug build, for development.
test-default: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)
	ctest --preset default -j $(JOBS)

# The host's Windows layer: cross-built with mingw-w64 and tested under wine on a private X server (label "wine").
test-win32: deps
	cmake --preset win32 >/dev/null
	cmake --build --preset win32 -j $(JOBS)
	ctest --preset win32 -j $(JOBS)

# Only what runs: the host, the application library it loads and the demo backend.
run: deps
	cmake --preset demo >/dev/null
	cmake --build --preset demo -j $(JOBS) --target zorvi_school_app zorvi_demo_server
	@bash scripts/run-demo.sh build/demo $(DEMO_PORT)

# Every source and header of ours compiled on its own, syntax only, in a build without batches or precompiled
# headers (the includes preset): a missing include shows even where a batch neighbour or the precompiled header
# hides it in the other builds. Only the generated moc outputs are built first. ONLY='<pattern>' checks only the
# files whose path matches.
check-includes: deps
	cmake --preset includes >/dev/null
	cmake --build --preset includes -j $(JOBS) --target autogen
	@bash scripts/check-includes.sh build/includes $(JOBS) '$(ONLY)'

bench: deps
	cmake --preset demo >/dev/null
	cmake --build --preset demo -j $(JOBS) --target benchmarks
	@bash scripts/run-benchmarks.sh build/demo

format:
	@git ls-files '*.cpp' '*.h' | xargs -r clang-format -i

clean:
	rm -rf build
