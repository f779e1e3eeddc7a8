#pragma once

#include <QFrame>

class QGroupBox;

// The panel at the top of the main window holding the hit template group (its controls come
// with the pattern editor).
class THitTemplatePanel : public QFrame {
  Q_OBJECT
 public:
  static constexpr int GroupWidth = 850;
  static constexpr int GroupHeight = 92;

  explicit THitTemplatePanel(QWidget* parent = nullptr);
  QGroupBox* Group() const { return TemplateGroup; }

 private:
  QGroupBox* TemplateGroup;
};
