/*
 * Registers the toolkit's stock component classes, along with TFont and TBitmap, in the class
 * registry so that FindClass, and so the stored-form reader, can find them by name.
 */
#include "platform/toolkit/Buttons.h"
#include "platform/toolkit/ExtCtrls.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/Menus.h"
#include "platform/toolkit/StdCtrls.h"
#include "platform/toolkit/TypInfo.h"

namespace qf {

void RegisterToolkitClasses() {
  // Order does not matter: each entry goes under its upper-cased name. Calling this again only
  // rewrites the same entries, and a class missing from this list is unknown to FindClass unless
  // it is registered elsewhere.
  RegisterClasses({&TComponent::StaticClass(), &TControl::StaticClass(), &TWinControl::StaticClass(),
                   &TGraphicControl::StaticClass(), &TCustomControl::StaticClass(), &TCustomEdit::StaticClass(),
                   &TEdit::StaticClass(), &TCustomComboBox::StaticClass(), &TComboBox::StaticClass(),
                   &TButton::StaticClass(), &TBitBtn::StaticClass(), &TCustomLabel::StaticClass(),
                   &TLabel::StaticClass(), &TCustomGroupBox::StaticClass(), &TGroupBox::StaticClass(),
                   &TCustomPanel::StaticClass(), &TPanel::StaticClass(), &TCustomRadioGroup::StaticClass(),
                   &TRadioGroup::StaticClass(), &TMenu::StaticClass(), &TMenuItem::StaticClass(),
                   &TPopupMenu::StaticClass(), &TScrollingWinControl::StaticClass(), &TCustomForm::StaticClass(),
                   &TForm::StaticClass(), &TFont::StaticClass(), &TBitmap::StaticClass()});
}

}  // namespace qf
