// Moving a project under another parent, or to the top level.
import { useId, useState, type FormEvent } from "react";
import type { State } from "../../domain/entities";
import { effectiveParent, projectParentChoices } from "../../domain/projectHierarchy";
import { DialogActions, ModalDialog } from "../controls/ModalDialog";
import { indentedLabel } from "../controls/treeIndent";

export interface MoveProjectDialogProps {
  state: State;
  projectId: string;
  onMove: (parentId: string | null) => void;
  onClose: () => void;
}

export function MoveProjectDialog({ state, projectId, onMove, onClose }: MoveProjectDialogProps) {
  const project = state.projects.get(projectId);
  const choices = projectParentChoices(state, projectId);
  const id = useId();
  const [parentId, setParentId] = useState(() => {
    const current = project ? effectiveParent(state, project) : null;
    return choices.some((choice) => choice.project.id === current && !choice.disabled)
      ? current
      : null;
  });

  const submit = (event: FormEvent) => {
    event.preventDefault();
    onClose();
    onMove(parentId);
  };

  return (
    <ModalDialog
      title="Move project"
      onCancel={onClose}
      focusables="select, button"
      initialFocus="select"
    >
      <form onSubmit={submit}>
        <div className="dialog-field">
          <label htmlFor={id}>New parent for &quot;{project?.name ?? ""}&quot;</label>
          <select
            id={id}
            className="dialog-input"
            value={parentId ?? ""}
            onChange={(event) => setParentId(event.target.value || null)}
          >
            <option value="">No parent</option>
            {choices.map(({ project: choice, depth, disabled }) => (
              <option key={choice.id} value={choice.id} disabled={disabled}>
                {indentedLabel(choice.name, depth)}
              </option>
            ))}
          </select>
        </div>
        <DialogActions onCancel={onClose} submitLabel="Save" />
      </form>
    </ModalDialog>
  );
}
