// Asks before something destructive. "Cancel" has the focus, so an Enter
// pressed by accident dismisses it.
import { ModalFrame } from "./ModalDialog";

export interface ConfirmDialogProps {
  message: string;
  confirmLabel: string;
  onConfirm: () => void;
  onCancel: () => void;
}

export function ConfirmDialog({ message, confirmLabel, onConfirm, onCancel }: ConfirmDialogProps) {
  return (
    <ModalFrame
      role="alertdialog"
      label={confirmLabel}
      onCancel={onCancel}
      focusables="button"
      initialFocus="[data-cancel]"
      className="confirm-dialog"
    >
      <p className="confirm-message">{message}</p>
      <div className="dialog-actions">
        <span className="spacer" />
        <button type="button" className="btn secondary" data-cancel onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className="btn danger" onClick={onConfirm}>
          {confirmLabel}
        </button>
      </div>
    </ModalFrame>
  );
}
