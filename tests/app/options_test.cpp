// The four options of AppState and the rule by which their stored texts are read.

#include "app/options.h"

#include <gtest/gtest.h>

#include "tests/support/fakes.h"

namespace app {
namespace {

using pipeline::AppState;

TEST(OptionsTest, OnlyFalseInAnyCaseIsFalse) {
  for (const char* text : {"false", "False", "FALSE", "fAlSe"})
    EXPECT_FALSE(OptionIsTrue(text)) << text;
  for (const char* text : {"True", "0", "no", "", " false", "false ", "FALSE\r"}) {
    EXPECT_TRUE(OptionIsTrue(text)) << "[" << text << "]";
  }
}

TEST(OptionsTest, LoadOptionsReadsTheFourKeysAndWritesNothing) {
  test_support::MemSettingsStore settings;
  settings.Put("Option", "Compress", "false");
  settings.Put("Option", "ShowSplash", "");
  settings.Put("Option", "ConvertUtf8", "FALSE");
  AppState state;
  state.doc_set_active = true;
  state.compress = true;
  state.show_splash = false;
  state.omit_extension = false;
  state.convert_utf8 = true;
  LoadOptions(state, settings);
  EXPECT_FALSE(state.doc_set_active);
  EXPECT_FALSE(state.compress);
  EXPECT_TRUE(state.show_splash);     // an empty text is true
  EXPECT_TRUE(state.omit_extension);  // a missing key is true
  EXPECT_FALSE(state.convert_utf8);
  EXPECT_TRUE(settings.writes().empty());
  EXPECT_FALSE(settings.Get("Option", "OmitExtension").has_value());
}

}  // namespace
}  // namespace app
