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
  fakes::MemSettingsStore settings;
  settings.Put("Option", "Compress", "false");
  settings.Put("Option", "ShowSplash", "");
  settings.Put("Option", "ConvertUtf8", "FALSE");
  AppState state;
  state.DocSetActive = true;
  state.Compress = true;
  state.ShowSplash = false;
  state.OmitExtension = false;
  state.ConvertUtf8 = true;
  LoadOptions(state, settings);
  EXPECT_FALSE(state.DocSetActive);
  EXPECT_FALSE(state.Compress);
  EXPECT_TRUE(state.ShowSplash);     // an empty text is true
  EXPECT_TRUE(state.OmitExtension);  // a missing key is true
  EXPECT_FALSE(state.ConvertUtf8);
  EXPECT_TRUE(settings.writes().empty());
  EXPECT_FALSE(settings.Get("Option", "OmitExtension").has_value());
}

}  // namespace
}  // namespace app
