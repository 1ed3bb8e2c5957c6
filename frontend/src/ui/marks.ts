// How a list's or a menu's row shows that the keyboard is on it: a line in
// the text's own colour around the row. A light tint alone (as on hover)
// differs from the white rows beside it by about 1.1:1; the line by far more
// than the 3:1 a focus indicator needs, in the light theme and the dark.

/** The row marked by a list's own state (a combobox's active option). */
export const MARKED_ROW = "bg-gray-100 outline-2 outline-solid -outline-offset-2";

/** A menu's entry while it is highlighted (focused, or under the pointer). */
export const HIGHLIGHTED_ENTRY = "data-[highlighted]:outline-2 data-[highlighted]:outline-solid data-[highlighted]:-outline-offset-2";
