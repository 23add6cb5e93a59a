// Readable names for parameterised test cases: a case's own words made one identifier, so that
// gtest, ctest and the JUnit report show the same stable name instead of an index or a dump.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace harness {

// Each run of letters and digits begins with a capital, the rest kept as written:
// "a close request behind 10,000 events a second" is "ACloseRequestBehind10_000EventsASecond",
// "22.05 kHz mono" is "22_05KHzMono"; two numbers apart in the words stay apart with a "_".
inline std::string case_identifier(const std::string& words) {
  std::string out;
  bool word_start = true;
  for (char c : words) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!std::isalnum(u)) {
      word_start = true;
      continue;
    }
    if (word_start && std::isdigit(u) && !out.empty() &&
        std::isdigit(static_cast<unsigned char>(out.back()))) {
      out += '_';
    }
    out += word_start ? static_cast<char>(std::toupper(u)) : c;
    word_start = false;
  }
  return out;
}

// The name generator for a table of cases that each have a `name`:
// INSTANTIATE_TEST_SUITE_P(Prefix, Suite, ::testing::ValuesIn(cases), harness::CaseName()).
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& param) const {
    return case_identifier(param.param.name);
  }
};

}  // namespace harness
