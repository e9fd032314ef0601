// TNavBtn: one button of the navigator.
//
// A bitmap button 60 wide and 28 high at top 2, whose glyph bitmap holds two images side by side
// (normal and disabled). The navigator creates its ten buttons without an owner component, is
// their parent and frees them; they are never stored with a form. It publishes the inherited
// Enabled again, with its default true.
#pragma once

#include "platform/toolkit/Buttons.h"

namespace qf {

// One of the navigator's ten buttons; the navigator makes, places and frees them.
class TNavBtn : public TBitBtn {
  T_DECLARE_CLASS()

 public:
  // Creates a button 60 by 28 at top 2, owned by AOwner (the navigator passes nullptr).
  explicit TNavBtn(TComponent* AOwner);
};

}  // namespace qf
