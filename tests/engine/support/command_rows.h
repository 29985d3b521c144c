#pragma once
// Test helper: tables of commands, each run on a fresh object.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// A command run on a fresh object; the row checks the command's result and its effect.
template <class Object>
struct Row {
    const char* command;
    std::function<void(const Object&)> run;
};

template <class Object>
void RunRows(const std::vector<Row<Object>>& rows, const std::function<Object()>& make) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.command);
        row.run(make());
    }
}
