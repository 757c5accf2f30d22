// A dialog that picks one place in a tree (a project or a page) or none, from
// a single list indented by depth.
import { useId, useState, type FormEvent } from "react";
import { DialogActions, ModalDialog } from "./ModalDialog";
import { indentedLabel } from "./treeIndent";

export interface TreeChoice {
  id: string;
  label: string;
  depth: number;
  disabled?: boolean;
}

export interface TreeChoiceDialogProps {
  title: string;
  /** What the list asks, naming the thing being placed. */
  question: string;
  /** The first entry, which chooses none. */
  noneLabel: string;
  choices: readonly TreeChoice[];
  /** Where the thing is now; the list starts there when it may be chosen, else at none. */
  current: string | null;
  /** Shown under the list. */
  note?: string | null;
  submitLabel: string;
  onChoose: (id: string | null) => void;
  onClose: () => void;
}

export function TreeChoiceDialog({
  title,
  question,
  noneLabel,
  choices,
  current,
  note,
  submitLabel,
  onChoose,
  onClose,
}: TreeChoiceDialogProps) {
  const id = useId();
  const [chosen, setChosen] = useState(() =>
    choices.some((choice) => choice.id === current && !choice.disabled) ? current : null,
  );

  const submit = (event: FormEvent) => {
    event.preventDefault();
    onClose();
    onChoose(chosen);
  };

  return (
    <ModalDialog title={title} onCancel={onClose} focusables="select, button" initialFocus="select">
      <form onSubmit={submit}>
        <div className="dialog-field">
          <label htmlFor={id}>{question}</label>
          <select
            id={id}
            className="dialog-input"
            value={chosen ?? ""}
            onChange={(event) => setChosen(event.target.value || null)}
            // The list is the dialog's one field: Enter on it submits, as in a text field.
            onKeyDown={(event) => {
              if (event.key !== "Enter" || event.nativeEvent.isComposing) return;
              event.preventDefault();
              event.currentTarget.form?.requestSubmit();
            }}
          >
            <option value="">{noneLabel}</option>
            {choices.map((choice) => (
              <option key={choice.id} value={choice.id} disabled={choice.disabled}>
                {indentedLabel(choice.label, choice.depth)}
              </option>
            ))}
          </select>
        </div>
        {note && <p className="dialog-note">{note}</p>}
        <DialogActions onCancel={onClose} submitLabel={submitLabel} />
      </form>
    </ModalDialog>
  );
}
