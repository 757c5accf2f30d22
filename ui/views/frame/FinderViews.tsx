// The search palette and the keyboard sheet as the frame opens them, in a chunk
// of their own with the search index they need.
import { useState } from "react";
import type { State } from "../../domain/entities";
import { FRAME_KEY_ACTIONS } from "../keys/frameKeys";
import type { KeyActionRegistry } from "../keys/keyActions";
import { ShortcutSheet, sheetActions } from "../keys/ShortcutSheet";
import { SearchPalette, type SearchResult } from "../search/SearchPalette";
import { SearchIndex } from "../search/searchIndex";

/** Where the frame keeps the search index between openings. */
export interface IndexKeeper {
  index?: SearchIndex;
}

export function SearchFinder({
  keeper,
  state,
  onChoose,
  onClose,
}: {
  /** Each opening catches up with the state, never rebuilds. */
  keeper: IndexKeeper;
  state: State;
  onChoose: (result: SearchResult) => void;
  onClose: () => void;
}) {
  const [index] = useState(() => (keeper.index ??= new SearchIndex()));
  return <SearchPalette index={index} state={state} onChoose={onChoose} onClose={onClose} />;
}

export function ShortcutFinder({
  keyActions,
  onClose,
}: {
  keyActions: KeyActionRegistry;
  onClose: () => void;
}) {
  return (
    <ShortcutSheet
      actions={sheetActions(FRAME_KEY_ACTIONS, keyActions.actions())}
      onClose={onClose}
    />
  );
}
