// Asks before something destructive. "Cancel" has the focus, so an Enter
// pressed by accident dismisses it.
import { useEffect, useRef } from "react";
import { Backdrop } from "./Backdrop";
import { useOverlay } from "./overlays";

export interface ConfirmDialogProps {
  message: string;
  confirmLabel: string;
  onConfirm: () => void;
  onCancel: () => void;
}

export function ConfirmDialog({ message, confirmLabel, onConfirm, onCancel }: ConfirmDialogProps) {
  const cancelRef = useRef<HTMLButtonElement>(null);
  useOverlay("confirm", true, onCancel);
  useEffect(() => cancelRef.current?.focus(), []);

  return (
    <Backdrop onCancel={onCancel}>
      <div
        className="dialog confirm-dialog"
        role="alertdialog"
        aria-modal="true"
        aria-label={confirmLabel}
        onKeyDown={(event) => {
          event.stopPropagation();
          if (event.key === "Escape") {
            event.preventDefault();
            onCancel();
          }
        }}
      >
        <p className="confirm-message">{message}</p>
        <div className="dialog-actions">
          <span className="spacer" />
          <button ref={cancelRef} type="button" className="btn secondary" onClick={onCancel}>
            Cancel
          </button>
          <button type="button" className="btn danger" onClick={onConfirm}>
            {confirmLabel}
          </button>
        </div>
      </div>
    </Backdrop>
  );
}
