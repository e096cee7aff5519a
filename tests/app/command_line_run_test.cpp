// The CommandLine run, started as a user starts it: triples in, tables in the current directory,
// the exit status out.

#include "app/command_line_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/app/start_fixture.h"
#include "tests/support/fakes.h"

namespace app {
namespace {

using app_test::ParseFile;
using app_test::TextField;
using pipeline::RunMode;
using platform::MessageIcon;
using test_support::RecordingMessages;
using Box = RecordingMessages::Box;

class CommandLineRunTest : public app_test::StartFixture {};

TEST_F(CommandLineRunTest, BuildsIntoTheCurrentDirectory) {
  fake_.files.PutFile("a.txt", "Hello\n");
  fake_.files.PutFile("b.txt", "World\n");
  EXPECT_EQ(Run("Memo/a.txt//Report/b.txt/Monthly figures/extra"), 0);
  EXPECT_EQ(state_.mode, RunMode::kCommandLine);
  EXPECT_EQ(Outputs(), (std::vector<std::string>{"/cwd/DOCPARTS.CVD", "/cwd/DOCS.CVD"}));
  const tables::Table docs = ParseFile(fake_.files, "/cwd/DOCS.CVD");
  ASSERT_EQ(docs.records.size(), 2u);
  EXPECT_EQ(TextField(docs, 0, "DOC_NAME"), "Memo");
  EXPECT_EQ(TextField(docs, 0, "DOC_DESC"), fake_.services().code_page.ToAnsi("<없음>"));
  EXPECT_EQ(TextField(docs, 1, "DOC_DESC"), "Monthly figures");
  EXPECT_TRUE(fake_.launcher.starts().empty());
  EXPECT_TRUE(fake_.status.texts().empty());
  EXPECT_TRUE(fake_.messages.boxes().empty());
  EXPECT_EQ(windows_, 0);
}

TEST_F(CommandLineRunTest, AMissingDocumentBuildsNothing) {
  fake_.files.PutFile("a.txt", "Hello\n");
  fake_.files.PutFile("/cwd/DOCS.CVD", "an older table");
  EXPECT_EQ(Run("A/a.txt/d/B/missing.txt/e/C/a.txt/f"), 1);
  EXPECT_EQ(fake_.messages.boxes(),
            (std::vector<Box>{{"missing.txt", "File not found!", MessageIcon::kNone}}));
  EXPECT_EQ(Outputs(), std::vector<std::string>{"/cwd/DOCS.CVD"});
  EXPECT_EQ(fake_.files.GetFile("/cwd/DOCS.CVD"), test_support::ToBytes("an older table"));
}

}  // namespace
}  // namespace app
