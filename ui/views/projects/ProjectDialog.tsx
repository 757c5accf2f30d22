// Adding or editing a project: name, description, colour and parent.
import { useEffect, useId, useRef, useState, type FormEvent } from "react";
import { DEFAULT_PROJECT_COLOR } from "../../domain/colors";
import type { State } from "../../domain/entities";
import { effectiveParent, projectParentChoices } from "../../domain/projectHierarchy";
import { PROJECT_NAME_MAX } from "../../domain/projectOperations";
import { trimText } from "../../core/text";
import { DialogActions, ModalDialog } from "../controls/ModalDialog";
import { indentedLabel } from "../controls/treeIndent";
import { ColorChoice } from "./ColorChoice";

const DESCRIPTION_MAX = 500;

export interface ProjectFields {
  name: string;
  description: string;
  color: string | null;
  parentId: string | null;
}

export interface ProjectDialogProps {
  state: State;
  /** The project being edited; absent when adding. */
  editId?: string;
  /** The parent asked for when adding. */
  parentId: string | null;
  /** Resolves true once the project is stored; the dialog then closes. */
  onSubmit: (fields: ProjectFields) => Promise<boolean>;
  onClose: () => void;
}

export function ProjectDialog({ state, editId, parentId, onSubmit, onClose }: ProjectDialogProps) {
  const editing = editId === undefined ? undefined : state.projects.get(editId);
  const [fields, setFields] = useState<ProjectFields>(() => ({
    name: editing?.name ?? "",
    description: editing?.description ?? "",
    color: editing ? editing.color : DEFAULT_PROJECT_COLOR,
    parentId: editing ? effectiveParent(state, editing) : parentId,
  }));
  const [offerDefault] = useState(() => editing !== undefined && editing.color === null);
  const [busy, setBusy] = useState(false);
  const nameRef = useRef<HTMLInputElement>(null);
  const ids = useId();
  const title = editing ? "Edit project" : "Add project";
  const choices = projectParentChoices(state, editId ?? null);
  const trimmedName = trimText(fields.name);

  useEffect(() => {
    if (editing) nameRef.current?.select();
    // Only when the dialog opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const change = (patch: Partial<ProjectFields>) => setFields((was) => ({ ...was, ...patch }));

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (trimmedName === "" || busy) return;
    setBusy(true);
    const stored = await onSubmit({
      name: trimmedName,
      description: trimText(fields.description),
      color: fields.color,
      parentId: fields.parentId,
    });
    if (stored) onClose();
    else setBusy(false);
  };

  return (
    <ModalDialog
      title={title}
      onCancel={onClose}
      focusables="input, textarea, select, button"
      initialFocus="input"
      className="project-dialog"
    >
      <form onSubmit={(event) => void submit(event)}>
        <div className="dialog-field">
          <div className="dialog-field-head">
            <label htmlFor={`${ids}-name`}>Name</label>
            <span className="dialog-counter">
              {fields.name.length}/{PROJECT_NAME_MAX}
            </span>
          </div>
          <input
            ref={nameRef}
            id={`${ids}-name`}
            className="dialog-input"
            value={fields.name}
            maxLength={PROJECT_NAME_MAX}
            spellCheck={false}
            required
            autoComplete="off"
            onChange={(event) => change({ name: event.target.value })}
          />
        </div>
        <div className="dialog-field">
          <label htmlFor={`${ids}-description`}>Description</label>
          <textarea
            id={`${ids}-description`}
            className="dialog-input"
            rows={3}
            maxLength={DESCRIPTION_MAX}
            value={fields.description}
            onChange={(event) => change({ description: event.target.value })}
          />
        </div>
        <div className="dialog-field">
          <span id={`${ids}-color`} className="dialog-label">
            Color
          </span>
          <ColorChoice
            value={fields.color}
            onChange={(color) => change({ color })}
            offerDefault={offerDefault}
            projectId={editId ?? ""}
            labelId={`${ids}-color`}
          />
        </div>
        <div className="dialog-field">
          <label htmlFor={`${ids}-parent`}>Parent project</label>
          <select
            id={`${ids}-parent`}
            className="dialog-input"
            value={fields.parentId ?? ""}
            onChange={(event) => change({ parentId: event.target.value || null })}
          >
            <option value="">No Parent</option>
            {choices.map(({ project, depth, disabled }) => (
              <option key={project.id} value={project.id} disabled={disabled}>
                {indentedLabel(project.name, depth)}
              </option>
            ))}
          </select>
        </div>
        <DialogActions
          onCancel={onClose}
          submitLabel={editing ? "Save" : "Add"}
          submitDisabled={trimmedName === "" || busy}
        />
      </form>
    </ModalDialog>
  );
}
