#include "tests/support/test_registry.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zorvi::test {
namespace {

// A function-local static: test classes register while the program's statics are initialised, in any order.
std::map<std::string, TestClassRunner, std::less<>>& testClasses() {
    static std::map<std::string, TestClassRunner, std::less<>> classes;
    return classes;
}

}  // namespace

bool registerTestClass(const char* file, TestClassRunner run) {
    std::string_view name(file);
    if (const auto slash = name.find_last_of("/\\"); slash != std::string_view::npos) {
        name.remove_prefix(slash + 1);
    }
    name = name.substr(0, name.rfind('.'));
    testClasses().emplace(std::string(name), run);
    return true;
}

int runTestClass(int argc, char** argv) {
    const auto found = argc > 1 ? testClasses().find(std::string_view(argv[1])) : testClasses().end();
    if (found == testClasses().end()) {
        std::fprintf(stderr, "usage: %s <test class> [QtTest options]\ntest classes:\n", argc > 0 ? argv[0] : "");
        for (const auto& entry : testClasses()) {
            std::fprintf(stderr, "  %s\n", entry.first.c_str());
        }
        return 2;
    }
    // The class sees the program's name and the arguments after its own, as if it were a program of its own.
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    arguments.push_back(nullptr);
    return found->second(argc - 1, arguments.data());
}

}  // namespace zorvi::test

int main(int argc, char** argv) {
    return zorvi::test::runTestClass(argc, argv);
}
