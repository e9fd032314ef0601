// A form with a data set on the recording fake engine and a data source bound to it, plus
// helpers that add bound controls. The engine knows CustNo (key), Company and City; the trace
// starts empty.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "controls/QorFileDBEdit.h"
#include "controls/QorFileDBNavigator.h"
#include "controls/QorFileDBText.h"
#include "controls/QorFileDataSource.h"
#include "platform/toolkit/Forms.h"
#include "tests/support/FakeEngine.h"

using namespace qf;

class ControlsFixture : public ::testing::Test {
 protected:
  ControlsFixture() {
    Source->SetDataSet(DS);
    E.FieldNames = {"CustNo", "Company", "City"};
    E.KeyFields = {"CustNo"};
    E.Values = {{"CustNo", "1221"}, {"Company", "Kauai Dive Shoppe"}, {"City", "Kapaa"}};
    E.RecordCount = 3;
    T.Clear();
  }

  // Opens the data set without tracing the opening.
  void Open() {
    E.FireHandlers = false;
    DS->SetActive(true);
    E.FireHandlers = true;
    T.Clear();
  }
  TQorFileDBEdit* AddEdit(const std::string& Name, const std::string& Field, TWinControl* Parent = nullptr) {
    auto* Edit = new TQorFileDBEdit(Form.get());
    Edit->SetName(Name);
    Edit->SetParent(Parent ? Parent : Form.get());
    Edit->SetDataSource(Source);
    Edit->SetDataField(Field);
    return Edit;
  }
  TQorFileDBText* AddLabel(const std::string& Name, const std::string& Field) {
    auto* Label = new TQorFileDBText(Form.get());
    Label->SetName(Name);
    Label->SetParent(Form.get());
    Label->SetDataSource(Source);
    Label->SetDataField(Field);
    return Label;
  }
  TQorFileDBNavigator* AddNavigator(const std::string& Name, TWinControl* Parent = nullptr) {
    auto* Nav = new TQorFileDBNavigator(Form.get());
    Nav->SetName(Name);
    Nav->SetParent(Parent ? Parent : Form.get());
    Nav->SetDataSource(Source);
    return Nav;
  }
  // The enabled flags of a navigator's ten buttons as "0111111100".
  static std::string States(const TQorFileDBNavigator* Nav) {
    std::string S;
    for (int B = 0; B < NavButtonCount; ++B) S += Nav->Button(static_cast<TNavButton>(B))->Enabled() ? '1' : '0';
    return S;
  }

  TFakeEngineScope Engines;
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TQorFileDataSet* DS = new TQorFileDataSet(Form.get());
  TFakeEngine& E = Engines.Last();
  TTrace& T = Engines.Trace();
  TQorFileDataSource* Source = new TQorFileDataSource(Form.get());
};
