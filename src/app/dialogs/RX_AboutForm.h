#pragma once

#include "app/dialogs/BuildInfo.h"
#include "app/dialogs/TiledDialog.h"

class QLabel;
class QPushButton;

// The About box: a picture, the program's name with this build's version and date, links to
// its web pages when the build names them, and the libraries it is made with.
class TRX_AboutForm : public TTiledDialog {
  Q_OBJECT

 public:
  explicit TRX_AboutForm(QWidget* parent = nullptr, const TBuildInfo& build = BuildInfo());

 private:
  QLabel* Picture;
  QLabel* VersionLabel;
  QLabel* BuildDateLabel;
  QLabel* WebLinkLabel;
  QPushButton* DonateButton;
  QLabel* PoweredByLabel;
  QPushButton* OkButton;
};
