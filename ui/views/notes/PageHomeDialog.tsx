// Choosing the project a root page (with its sub-pages) belongs to.
import { useId, useState, type FormEvent } from "react";
import type { State } from "../../domain/entities";
import { pageDescendants } from "../../domain/pageHierarchy";
import { flattenProjectTree, projectTree } from "../../domain/projectHierarchy";
import { DialogActions, ModalDialog } from "../controls/ModalDialog";
import { indentedLabel } from "../controls/treeIndent";
import { rawPageTitle, subPagesNote } from "./pageWords";

export interface PageHomeDialogProps {
  state: State;
  pageId: string;
  onMove: (projectId: string | null) => void;
  onClose: () => void;
}

export function PageHomeDialog({ state, pageId, onMove, onClose }: PageHomeDialogProps) {
  const page = state.pages.get(pageId);
  const projects = flattenProjectTree(projectTree(state));
  const id = useId();
  const current = page?.projectId ?? null;
  const [projectId, setProjectId] = useState(() =>
    projects.some((row) => row.project.id === current) ? current : null,
  );
  const note = subPagesNote(pageDescendants(state, pageId).length);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    onClose();
    if (projectId !== current) onMove(projectId);
  };

  return (
    <ModalDialog
      title="Move to project"
      onCancel={onClose}
      focusables="select, button"
      initialFocus="select"
    >
      <form onSubmit={submit}>
        <div className="dialog-field">
          <label htmlFor={id}>Home for &quot;{rawPageTitle(page)}&quot;</label>
          <select
            id={id}
            className="dialog-input"
            value={projectId ?? ""}
            onChange={(event) => setProjectId(event.target.value || null)}
          >
            <option value="">Pages (no project)</option>
            {projects.map(({ project, depth }) => (
              <option key={project.id} value={project.id}>
                {indentedLabel(project.name, depth)}
              </option>
            ))}
          </select>
        </div>
        {note && <p className="dialog-note">{note}</p>}
        <DialogActions onCancel={onClose} submitLabel="Move" />
      </form>
    </ModalDialog>
  );
}
