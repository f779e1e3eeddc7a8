/*
 * Tests the About form: its version and build-date labels against BuildInfo, one credits line per
 * linked library, links shown only when the build supplies addresses, and closing by Return or
 * Escape. Labels and buttons are found by object name, so renaming one in the form breaks these
 * tests.
 */
#include <gtest/gtest.h>
#include <sndfile.h>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include "app/dialogs/RX_AboutForm.h"

namespace {

// A missing label fails the test, but an empty string is returned so the caller goes on.
QString LabelText(const TRX_AboutForm& form, const char* name) {
  const auto* label = form.findChild<QLabel*>(name);
  EXPECT_NE(label, nullptr) << name;
  return label ? label->text() : QString();
}

// The version is the project's, the date the build's own (no fixed day), and the credits name
// exactly the libraries the program is linked with, at the versions it runs with.
TEST(AboutFormTest, ShowsThisBuildAndTheLibrariesItUses) {
  const TBuildInfo build = BuildInfo();
  // anchoredPattern makes the whole string match, not just part of it.
  auto matches = [](const char* pattern, const std::string& text) {
    return QRegularExpression(QRegularExpression::anchoredPattern(pattern))
        .match(QString::fromStdString(text))
        .hasMatch();
  };
  EXPECT_TRUE(matches(R"(\d+\.\d+\.\d+)", build.Version)) << build.Version;
  // Checks only the year-month-day shape; the month and day ranges are loose.
  EXPECT_TRUE(matches(R"(20\d\d-[01]\d-[0-3]\d)", build.Date)) << build.Date;

  TRX_AboutForm form;
  EXPECT_EQ(form.size(), QSize(512, 563));
  EXPECT_EQ(LabelText(form, "VersionLabel").toStdString(), "Ruxbeat " + build.Version);
  EXPECT_EQ(LabelText(form, "BuildDateLabel").toStdString(), "Build date: " + build.Date);

  const QString credits = LabelText(form, "PoweredByLabel");
  const QStringList lines = credits.split('\n');
  // One header line, then one line per library in a fixed order.
  ASSERT_EQ(lines.size(), 5) << credits.toStdString();
  EXPECT_EQ(lines[0], "Powered by");
  EXPECT_EQ(lines[1], QStringLiteral("Qt ") + qVersion());
  EXPECT_EQ(lines[2].toStdString(), std::string("libsndfile ") + (sf_version_string() + 11));
  EXPECT_TRUE(lines[3].startsWith("libsoxr 0.")) << lines[3].toStdString();
  EXPECT_TRUE(lines[4].startsWith("PortAudio V19")) << lines[4].toStdString();
  EXPECT_FALSE(lines[4].contains(",")) << lines[4].toStdString();
  EXPECT_FALSE(credits.contains("BASS"));
}

// Web addresses come from the build; without them nothing links anywhere.
TEST(AboutFormTest, LinksOnlyToTheAddressesTheBuildNames) {
  TBuildInfo build = BuildInfo();
  // With both addresses cleared, both link widgets must stay hidden even after show().
  build.WebUrl.clear();
  build.DonateUrl.clear();
  {
    TRX_AboutForm form(nullptr, build);
    form.show();
    EXPECT_FALSE(form.findChild<QLabel*>("WebLinkLabel")->isVisible());
    EXPECT_FALSE(form.findChild<QPushButton*>("DonateButton")->isVisible());
  }
  build.WebUrl = "https://example.org/a?b=1&c=2";
  build.DonateUrl = "https://example.org/donate";
  TRX_AboutForm form(nullptr, build);
  form.show();
  const auto* link = form.findChild<QLabel*>("WebLinkLabel");
  EXPECT_TRUE(link->isVisible());
  // The ampersand in the query is escaped in both the href and the shown text, so the label's rich
  // text keeps the address intact.
  EXPECT_EQ(link->text(),
            "<a href=\"https://example.org/a?b=1&amp;c=2\">https://example.org/a?b=1&amp;c=2</a>");
  EXPECT_TRUE(form.findChild<QPushButton*>("DonateButton")->isVisible());
}

TEST(AboutFormTest, OkAndEscapeClose) {
  // Each key gets a fresh form, so one key's closing cannot hide the other's result.
  for (const int key : {Qt::Key_Return, Qt::Key_Escape}) {
    TRX_AboutForm form;
    form.show();
    QTest::keyClick(&form, static_cast<Qt::Key>(key));
    EXPECT_FALSE(form.isVisible()) << key;
  }
}

}  // namespace
