/*
 * Builds the About dialog at a fixed 512 x 563 size, stacked in one vertical column. At the top is
 * a 180-pixel picture of the program's name painted over a tiled bitmap. Below it come centred
 * labels for the version and build date, an optional web link and Donate button, the list of
 * library credits, and an OK button that accepts the dialog. The link and the button open their
 * URLs through QDesktopServices, and each is hidden when the build info gives an empty URL.
 */
#include "app/dialogs/RX_AboutForm.h"

#include <QDesktopServices>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "app/window/WindowLook.h"
#include "graphics/Bitmaps.h"

namespace {

constexpr int AboutWidth = 512;
constexpr int AboutHeight = 563;
constexpr int PictureHeight = 180;

// The picture at the top: the program's name on the texture of the window's tool bars.
QPixmap AboutPicture(qreal ratio, const QFont& font) {
  // The picture is tiled and painted at the ratio passed in, the dialog's device pixel ratio, so
  // the title is drawn at the screen's resolution rather than scaled up.
  QPixmap picture = TiledPixmap(QSize(AboutWidth, PictureHeight), ratio, LoadBitmapResource(2));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::TextAntialiasing);
  QFont title = font;
  title.setPixelSize(72);
  title.setBold(true);
  painter.setFont(title);
  painter.setPen(QColor(0x30, 0x34, 0x40));
  // The rectangle is the full picture, so AlignCenter puts the title in its middle both ways.
  painter.drawText(QRect(0, 0, AboutWidth, PictureHeight), Qt::AlignCenter,
                   QStringLiteral("Ruxbeat"));
  return picture;
}

// Plain text keeps version, date and library names from being read as markup.
QLabel* CentredLabel(const QString& text, QWidget* parent, const char* name) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QLatin1String(name));
  label->setAlignment(Qt::AlignCenter);
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

TRX_AboutForm::TRX_AboutForm(QWidget* parent, const TBuildInfo& build) : TTiledDialog(parent) {
  setWindowTitle(QStringLiteral("About Ruxbeat"));
  setFixedSize(AboutWidth, AboutHeight);

  Picture = new QLabel(this);
  Picture->setObjectName(QStringLiteral("Picture"));
  Picture->setPixmap(AboutPicture(devicePixelRatioF(), font()));
  Picture->setFixedSize(AboutWidth, PictureHeight);

  VersionLabel = CentredLabel(QStringLiteral("Ruxbeat ") + QString::fromStdString(build.Version),
                              this, "VersionLabel");
  QFont bold = VersionLabel->font();
  bold.setBold(true);
  VersionLabel->setFont(bold);
  BuildDateLabel = CentredLabel(QStringLiteral("Build date: ") + QString::fromStdString(build.Date),
                                this, "BuildDateLabel");

  // A link the user clicks turns navy, so it shows it has been followed.
  WebLinkLabel = new QLabel(this);
  WebLinkLabel->setObjectName(QStringLiteral("WebLinkLabel"));
  WebLinkLabel->setAlignment(Qt::AlignCenter);
  const QString web = QString::fromStdString(build.WebUrl);
  // The URL is HTML-escaped before going into the anchor, so an ampersand or quote in it cannot
  // break the markup. The same escaped text serves as both href and visible label.
  WebLinkLabel->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(web.toHtmlEscaped()));
  WebLinkLabel->setTextFormat(Qt::RichText);
  // An empty URL hides the label, and the layout then closes up around it.
  WebLinkLabel->setVisible(!web.isEmpty());
  connect(WebLinkLabel, &QLabel::linkActivated, this, [this](const QString& link) {
    QDesktopServices::openUrl(QUrl(link));
    const QString url = link.toHtmlEscaped();
    // The colour is set inline in the rebuilt markup, and that inline style is what keeps the link
    // navy afterwards.
    WebLinkLabel->setText(
        QStringLiteral("<a href=\"%1\" style=\"color: navy\">%2</a>").arg(url, url));
  });

  DonateButton = new QPushButton(QStringLiteral("Donate"), this);
  DonateButton->setObjectName(QStringLiteral("DonateButton"));
  DonateButton->setVisible(!build.DonateUrl.empty());
  DonateButton->setCursor(Qt::PointingHandCursor);
  // The URL is captured by copy, so the handler does not depend on build after the constructor
  // returns.
  connect(DonateButton, &QPushButton::clicked, this, [url = build.DonateUrl] {
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
  });

  QString credits = QStringLiteral("Powered by");
  // Each library adds one line of name, space and version below "Powered by".
  for (const TLibraryCredit& library : LibraryCredits())
    credits += QStringLiteral("\n") + QString::fromStdString(library.Name + " " + library.Version);
  PoweredByLabel = CentredLabel(credits, this, "PoweredByLabel");

  OkButton = new QPushButton(QStringLiteral("OK"), this);
  OkButton->setObjectName(QStringLiteral("OkButton"));
  OkButton->setDefault(true);
  OkButton->setFixedWidth(75);
  connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);

  auto* column = new QVBoxLayout(this);
  // Zero margins let the picture run edge to edge. Only the bottom keeps 12 pixels under the OK
  // button.
  column->setContentsMargins(0, 0, 0, 12);
  column->addWidget(Picture);
  column->addSpacing(16);
  column->addWidget(VersionLabel);
  column->addWidget(BuildDateLabel);
  column->addSpacing(16);
  column->addWidget(WebLinkLabel);
  column->addWidget(DonateButton, 0, Qt::AlignHCenter);
  column->addSpacing(16);
  column->addWidget(PoweredByLabel);
  // The stretch takes up the spare height of the fixed-size dialog, which pushes OK to the bottom.
  column->addStretch(1);
  column->addWidget(OkButton, 0, Qt::AlignHCenter);

  CentreOnMainWindowWhenShown();
}
