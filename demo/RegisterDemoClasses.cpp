/*
 * Registers the toolkit, data-aware, grid, desktop-database and record-engine classes and the main
 * form's class; main does this before it creates the form from its definition.
 */
#include "controls/DataAwareClasses.h"
#include "demo/MainForm.h"
#include "grid/GridClasses.h"
#include "platform/desktopdb/Table.h"
#include "platform/recordengine/RecordEngine.h"
#include "platform/toolkit/TypInfo.h"

using namespace qf;

void RegisterDemoClasses() {
  RegisterToolkitClasses();
  RegisterDataAwareClasses();
  RegisterGridClasses();
  RegisterDesktopDbClasses();
  RegisterRecordEngine();
  RegisterClass(TForm1::StaticClass());
}
