#pragma once

// What a fuzz target gives the standalone driver (fuzz_driver.cpp) besides LLVMFuzzerTestOneInput.

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <utility>
#include <vector>

// The driver's options it does not know itself ("--corpus DIR" and the like), in order.
using FuzzOptions = std::vector<std::pair<QString, QString>>;

struct FuzzTarget {
    const char* name;
    // The inputs run first as they are (a regression corpus replays here), then mutated at random.
    std::vector<QByteArray> (*seeds)(const FuzzOptions& options);
    // Writes one "<name>\t<runs>" line per part of the target that the runs reached; may be null.
    void (*report)(std::FILE* out);
    // Parts that exist, so that the driver can say how many the runs reached; 0 when the target has none.
    int parts;
    // How often an input is the base of a mutation, relative to the others; null: all alike.
    double (*weight)(const QByteArray& input);
};

extern const FuzzTarget kFuzzTarget;
