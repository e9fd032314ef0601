// A shown form for tests that drive real widgets, and helpers to reach a control's widget.
#pragma once

#include <QApplication>
#include <QTest>
#include <QWidget>
#include <memory>

#include "platform/toolkit/Forms.h"
#include "platform/toolkit/QtBridge_p.h"

using namespace qf;

// A form shown and active, freed after the test.
class TShownForm {
 public:
  TShownForm() : Form(new TForm(nullptr)) {
    Form->SetBounds(10, 10, 400, 300);
  }
  ~TShownForm() { delete Form; }
  void Show() {
    Form->Show();
    QWidget* W = WidgetOf(Form);
    QApplication::setActiveWindow(W);
    (void)QTest::qWaitForWindowActive(W);
  }
  TForm* Form;
};

inline QWidget* W(const TControl* C) { return WidgetOf(C); }
