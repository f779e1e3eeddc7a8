#pragma once

#include "app/logic/FileChooser.h"

class QWidget;

// Asks for file names with the toolkit's standard open and save dialogs, modal over `parent`.
class TFileDialogChooser : public TFileChooser {
 public:
  explicit TFileDialogChooser(QWidget* parent) : Parent(parent) {}
  std::optional<std::string> Choose(const TRequest& request) override;

 private:
  QWidget* Parent;
};
