// A data set on the recording fake engine, owned by a plain component as its form, with a fake
// data source link recording into the same trace. The trace starts empty after construction.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "dataset/QorFileDataSet.h"
#include "tests/support/FakeEngine.h"
#include "tests/support/RecordingLink.h"

using namespace qf;

class DataSetFixture : public ::testing::Test {
 protected:
  DataSetFixture() { T.Clear(); }

  // Binds the recording link as a data source would.
  void Bind() { DS->SetDataSourceLink(&Link); }
  void Script(std::vector<std::string> Fields, int Records) {
    E.FieldNames = std::move(Fields);
    E.RecordCount = Records;
  }

  TFakeEngineScope Engines;
  std::unique_ptr<TComponent> Form = std::make_unique<TComponent>(nullptr);
  TQorFileDataSet* DS = new TQorFileDataSet(Form.get());
  TFakeEngine& E = Engines.Last();
  TTrace& T = Engines.Trace();
  TRecordingLink Link{T};
};
