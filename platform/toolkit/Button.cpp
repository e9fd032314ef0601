/*
 * Wraps a platform push button for the toolkit's TButton. The widget's clicked signal calls Click,
 * and Click hands a non-zero ModalResult to the form that contains the button. The widget paints
 * the caption over the whole button when the style's content area is too narrow for it. Default,
 * Cancel and ModalResult are published with the common control properties so stored forms can set
 * them.
 */
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "platform/toolkit/ControlProps.h"
#include "platform/toolkit/Dialogs.h"
#include "platform/toolkit/Forms.h"
#include "platform/toolkit/QtBridge_p.h"
#include "platform/toolkit/StdCtrls.h"

namespace qf {

namespace {
// A push button whose caption is drawn whole when the style's margins leave too little room for
// it (a small button such as a grid cell's "..." button): the bevel as the style draws it, the
// caption centred in the button's own rectangle.
class TButtonWidget : public QPushButton {
 public:
  using QPushButton::QPushButton;

 protected:
  void paintEvent(QPaintEvent* E) override {
    QStyleOptionButton Option;
    initStyleOption(&Option);
    const QRect Contents = style()->subElementRect(QStyle::SE_PushButtonContents, &Option, this);
    // Buttons with an icon, or whose caption fits the content rectangle, keep the style's own
    // painting.
    if (!Option.icon.isNull() || fontMetrics().horizontalAdvance(Option.text) <= Contents.width()) {
      QPushButton::paintEvent(E);
      return;
    }
    QStylePainter P(this);
    const QString Text = Option.text;
    // The bevel is drawn without a caption so the style does not draw a clipped one underneath the
    // centred text.
    Option.text.clear();
    P.drawControl(QStyle::CE_PushButton, Option);
    // The pen follows the enabled state, so a disabled button's caption takes the disabled
    // button-text colour.
    P.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    P.drawText(rect(), Qt::AlignCenter | Qt::TextShowMnemonic, Text);
  }
};
}  // namespace

const TClassInfo& TButton::StaticClass() {
  static const TClassInfo Info = [] {
    TClassInfo I{"TButton",
                 &TWinControl::StaticClass(),
                 {
                     BoolProperty<TButton>("Cancel", &TButton::Cancel, &TButton::SetCancel, false),
                     CommonProp("Caption"),
                     BoolProperty<TButton>("Default", &TButton::Default, &TButton::SetDefault, false),
                     CommonProp("Enabled"),
                     CommonProp("Font"),
                     CommonProp("Hint"),
                     IntProperty<TButton>("ModalResult", &TButton::ModalResult, &TButton::SetModalResult, 0),
                     CommonProp("ParentFont"),
                     CommonProp("PopupMenu"),
                     CommonProp("ShowHint"),
                     CommonProp("TabOrder"),
                     CommonProp("TabStop", true),
                     CommonProp("Visible"),
                     CommonProp("OnClick"),
                     CommonProp("OnEnter"),
                     CommonProp("OnExit"),
                     CommonProp("OnKeyDown"),
                     CommonProp("OnKeyPress"),
                     CommonProp("OnKeyUp"),
                     CommonProp("OnMouseDown"),
                     CommonProp("OnMouseUp"),
                 },
                 {},
                 {}};
    I.CreateComponent = [](TComponent* AOwner) { return new TButton(AOwner); };
    return I;
  }();
  return Info;
}

TButton::TButton(TComponent* AOwner) : TWinControl(AOwner) {
  SetHandle(MakeHandle<TButtonWidget>(this));
  LinkOf(this)->ClickOnRelease = false;
  auto* W = WidgetAs<QPushButton>(this);
  // Otherwise the platform could make a focused button the default one by itself; here only
  // SetDefault decides that.
  W->setAutoDefault(false);
  W->setFocusPolicy(Qt::StrongFocus);
  QObject::connect(W, &QPushButton::clicked, W, [this] {
    // When Live gives null for this control's link, the click is dropped and Click does not run.
    if (TControlBridge::Live(LinkOf(this)) == nullptr) return;
    GuardCall([this] { Click(); });
  });
  SetTabStop(true);
  // Default size 75 by 25 pixels at the parent's top-left corner.
  SetBounds(0, 0, 75, 25);
}

void TButton::SetDefault(bool Value) {
  FDefault = Value;
  WidgetAs<QPushButton>(this)->setDefault(Value);
}

void TButton::Click() {
  TWinControl::Click();
  // mrNone leaves the form alone, and a button outside any form sets nothing.
  if (FModalResult != mrNone)
    if (TCustomForm* Form = GetParentForm(this)) Form->SetModalResult(FModalResult);
}

void TButton::TextChanged() { WidgetAs<QPushButton>(this)->setText(ToQString(Caption())); }

}  // namespace qf
