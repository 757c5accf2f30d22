// Moving a page under another page of the same home, or to its top level.
import type { State } from "../../domain/entities";
import {
  effectivePageParent,
  flattenPageTree,
  MAX_PAGE_DEPTH,
  pageDescendants,
  pageSubtreeHeight,
  projectPageTree,
} from "../../domain/pageHierarchy";
import { TreeChoiceDialog } from "../controls/TreeChoiceDialog";
import { rawPageTitle } from "./pageWords";

export interface MovePageDialogProps {
  state: State;
  pageId: string;
  onMove: (parentId: string | null) => void;
  onClose: () => void;
}

export function moveCandidates(state: State, pageId: string) {
  const page = state.pages.get(pageId);
  if (!page) return [];
  const left = new Set([pageId, ...pageDescendants(state, pageId)]);
  const height = pageSubtreeHeight(state, pageId);
  return flattenPageTree(projectPageTree(state, page.projectId).filter((root) => !root.linked))
    .filter((row) => !left.has(row.page.id))
    .map((row) => ({ ...row, disabled: row.depth + height > MAX_PAGE_DEPTH }));
}

export function MovePageDialog({ state, pageId, onMove, onClose }: MovePageDialogProps) {
  const page = state.pages.get(pageId);
  const current = page ? effectivePageParent(state, page) : null;
  return (
    <TreeChoiceDialog
      title="Move page"
      question={`Put "${rawPageTitle(page)}" under`}
      noneLabel="Top level of the project"
      choices={moveCandidates(state, pageId).map((row) => ({
        id: row.page.id,
        label: `${row.page.icon ? `${row.page.icon} ` : ""}${rawPageTitle(row.page)}`,
        depth: row.depth,
        disabled: row.disabled,
      }))}
      current={current}
      submitLabel="Move"
      onChoose={(parentId) => {
        if (parentId !== current) onMove(parentId);
      }}
      onClose={onClose}
    />
  );
}
