// The search palette and the keyboard sheet, opened by their keys. They keep
// their open state here, so opening one redraws only this part of the frame.
import { useImperativeHandle, useState, type Ref } from "react";
import { useTodoState } from "../../app/todoHooks";
import { FRAME_KEY_ACTIONS } from "../keys/frameKeys";
import type { KeyActionRegistry } from "../keys/keyActions";
import { ShortcutSheet, sheetActions } from "../keys/ShortcutSheet";
import { SearchPalette, type SearchResult } from "../search/SearchPalette";
import { SearchIndex } from "../search/searchIndex";

export type Finder = "search" | "shortcuts";

export interface FindersHandle {
  open(finder: Finder): void;
}

export function Finders({
  ref,
  keyActions,
  onChoose,
}: {
  ref: Ref<FindersHandle>;
  keyActions: KeyActionRegistry;
  onChoose: (result: SearchResult) => void;
}) {
  const [open, setOpen] = useState<Finder | null>(null);
  // Kept while the frame lives: each opening catches up with the state, never rebuilds.
  const [index] = useState(() => new SearchIndex());
  const state = useTodoState((fields) => (open === "search" ? fields.state : null));
  useImperativeHandle(ref, () => ({ open: setOpen }), []);

  if (open === "search" && state !== null) {
    return (
      <SearchPalette
        index={index}
        state={state}
        onChoose={onChoose}
        onClose={() => setOpen(null)}
      />
    );
  }
  if (open === "shortcuts") {
    return (
      <ShortcutSheet
        actions={sheetActions(FRAME_KEY_ACTIONS, keyActions.actions())}
        onClose={() => setOpen(null)}
      />
    );
  }
  return null;
}
