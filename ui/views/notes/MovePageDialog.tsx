// Moving a page under another page of the same home, or to its top level.
import { useId, useState, type FormEvent } from "react";
import type { State } from "../../domain/entities";
import {
  effectivePageParent,
  flattenPageTree,
  MAX_PAGE_DEPTH,
  pageDescendants,
  pageSubtreeHeight,
  projectPageTree,
} from "../../domain/pageHierarchy";
import { DialogActions, ModalDialog } from "../controls/ModalDialog";
import { indentedLabel } from "../controls/treeIndent";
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
  const candidates = moveCandidates(state, pageId);
  const id = useId();
  const current = page ? effectivePageParent(state, page) : null;
  const [parentId, setParentId] = useState(() =>
    candidates.some((row) => row.page.id === current && !row.disabled) ? current : null,
  );

  const submit = (event: FormEvent) => {
    event.preventDefault();
    onClose();
    if (parentId !== current) onMove(parentId);
  };

  return (
    <ModalDialog
      title="Move page"
      onCancel={onClose}
      focusables="select, button"
      initialFocus="select"
    >
      <form onSubmit={submit}>
        <div className="dialog-field">
          <label htmlFor={id}>Put &quot;{rawPageTitle(page)}&quot; under</label>
          <select
            id={id}
            className="dialog-input"
            value={parentId ?? ""}
            onChange={(event) => setParentId(event.target.value || null)}
          >
            <option value="">Top level of the project</option>
            {candidates.map((row) => (
              <option key={row.page.id} value={row.page.id} disabled={row.disabled}>
                {indentedLabel(
                  `${row.page.icon ? `${row.page.icon} ` : ""}${rawPageTitle(row.page)}`,
                  row.depth,
                )}
              </option>
            ))}
          </select>
        </div>
        <DialogActions onCancel={onClose} submitLabel="Move" />
      </form>
    </ModalDialog>
  );
}
