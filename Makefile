# The two commands of the README, plus benchmarks and formatting.
JOBS ?= $(shell nproc)
DEMO_PORT ?= 8787
export CCACHE_DIR ?= $(HOME)/.cache/ccache

.PHONY: deps run test test-default test-asan bench format clean

deps:
	@bash scripts/install-deps.sh

test: deps
	cmake --preset default >/dev/null
	cmake --build --preset default -j $(JOBS)
	ctest --preset default -j $(JOBS)
	cmake --preset asan >/dev/null
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

run: deps
	cmake --preset demo >/dev/null
	cmake --build --preset demo -j $(JOBS)
	@bash scripts/run-demo.sh build/demo $(DEMO_PORT)

bench: deps
	cmake --preset demo >/dev/null
	cmake --build --preset demo -j $(JOBS)
	@bash scripts/run-benchmarks.sh build/demo

format:
	@git ls-files '*.cpp' '*.h' | xargs -r clang-format -i

clean:
	rm -rf build
