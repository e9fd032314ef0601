// The small types that the grid's cells, columns and control share: the column's edit style and
// alignments, and the events that columns and the grid fire.
#pragma once

#include <cstdint>
#include <string>

#include "platform/toolkit/Events.h"

namespace qf {

class TObject;
class TColumnItem;
class TGridCell;
struct TEnumInfo;

// Which in-place editor a focused data cell of the column shows: a text edit, a pick-list combo
// box, or a text edit with a "..." button at the cell's right edge.
enum TColumnEditStyle : uint8_t { CES_None, CES_PickList, CES_Ellipsis };
// Where a column's title stands in its title cell.
enum TTitleAlignType : uint8_t { TA_Left, TA_Center, TA_Right };
// Where the text stands in a column's data cells.
enum TColumnAlignType : uint8_t { CA_Left, CA_Center, CA_Right };

// What a search of the grid's column by the start of its values came to: a record was found (and
// made current), nothing in the view matches, or the grid cannot search now (no column with a
// field, a closed data set, or an engine that does not order by fields).
enum TGridFindResult : uint8_t { gfFound, gfNotFound, gfCannotSearch };

// The name table of TColumnEditStyle, as stored forms write it.
const TEnumInfo& ColumnEditStyleInfo();
// The name table of TTitleAlignType, as stored forms write it.
const TEnumInfo& TitleAlignTypeInfo();
// The name table of TColumnAlignType, as stored forms write it.
const TEnumInfo& ColumnAlignTypeInfo();

// Column events: (Column, DataCell) for the button, the pick-list choice and every text written
// into a cell; (Column) when a pick-list cell is focused.
using TCellBtnPressedEvent = TEvent<TColumnItem*, TGridCell*>;
// (Column) when a pick-list cell is focused: the handler may fill the column's pick list.
using TCellPickListInitEvent = TEvent<TColumnItem*>;
// The grid's popup menu: (Sender = the clicked menu item, MenuCaption = its caption as stored).
using TGridPopUpMenuClickEvent = TEvent<TObject*, std::string>;

}  // namespace qf
