// A model machine whose tables are written in ASL, right in the test.
#pragma once

#include <gtest/gtest.h>

#include "tests/support/aml_model.h"
#include "tests/support/log.h"

class Firmware : public testing::Test {
protected:
    Firmware() { support::take_log(); }

    // Compiles the body of a definition block with iasl, faults and all, and loads it.
    void load(std::string_view asl, uint8_t revision = 2);
    // For byte code that no compiler would emit.
    void load_bytes(const aml::Bytes& body) { machine.load(body, 2); }

    // The debug text of the object's value, or of the error.
    std::string evaluate(std::string_view path);
    // The same for a method with this body.
    std::string run(std::string_view statements);
    // The hardware accesses that a method with this body makes.
    std::string accesses(std::string_view statements);

    aml::NodeIndex node(std::string_view path) const;
    bool exists(std::string_view path) const;

    struct Case {
        std::string_view statements;
        std::string_view expected;
    };
    void expect_results(std::initializer_list<Case> cases);

    support::AmlModel machine;

private:
    int methods_ = 0;
};
