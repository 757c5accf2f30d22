// The search palette and the keyboard sheet, opened by their keys. They keep
// their open state here, so opening one redraws only this part of the frame.
import { useImperativeHandle, useState, type Ref } from "react";
import { useTodoState } from "../../app/todoHooks";
import { lazyView } from "../controls/lazyView";
import type { KeyActionRegistry } from "../keys/keyActions";
import type { SearchResult } from "../search/SearchPalette";
import type { IndexKeeper } from "./FinderViews";

const Search = lazyView(() => import("./FinderViews").then((m) => m.SearchFinder));
const Shortcuts = lazyView(() => import("./FinderViews").then((m) => m.ShortcutFinder));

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
  // Made on the first search and kept while the frame lives.
  const [keeper] = useState<IndexKeeper>(() => ({}));
  const state = useTodoState((fields) => (open === "search" ? fields.state : null));
  useImperativeHandle(ref, () => ({ open: setOpen }), []);

  if (open === "search" && state !== null) {
    return (
      <Search.View
        keeper={keeper}
        state={state}
        onChoose={onChoose}
        onClose={() => setOpen(null)}
      />
    );
  }
  if (open === "shortcuts") {
    return <Shortcuts.View keyActions={keyActions} onClose={() => setOpen(null)} />;
  }
  return null;
}
