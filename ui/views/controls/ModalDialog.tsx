// The frame every modal dialog shares: backdrop, labelled dialog, head with a
// close button, Escape and backdrop press as cancel, and focus kept inside.
import { useEffect, useRef, type ReactNode } from "react";
import { Backdrop } from "./Backdrop";
import { elementsOf, trapTab } from "./focusables";
import { CloseIcon } from "./icons";
import { useOverlay } from "./overlays";

export interface ModalDialogProps {
  title: string;
  /** The accessible name; the title when not given. */
  label?: string;
  onCancel: () => void;
  /** Which elements the Tab trap cycles through; each dialog names its own. */
  focusables: string;
  /** The element that takes the focus on opening. */
  initialFocus: string;
  className?: string;
  children: ReactNode;
}

export function ModalDialog({
  title,
  label,
  onCancel,
  focusables,
  initialFocus,
  className,
  children,
}: ModalDialogProps) {
  const dialogRef = useRef<HTMLDivElement>(null);
  useOverlay("dialog", true, onCancel);

  useEffect(() => {
    dialogRef.current?.querySelector<HTMLElement>(initialFocus)?.focus();
  }, [initialFocus]);

  return (
    <Backdrop onCancel={onCancel}>
      <div
        ref={dialogRef}
        className={className ? `dialog ${className}` : "dialog"}
        role="dialog"
        aria-modal="true"
        aria-label={label ?? title}
        onKeyDown={(event) => {
          event.stopPropagation();
          if (event.key === "Escape") {
            event.preventDefault();
            onCancel();
          } else {
            trapTab(event, elementsOf(dialogRef.current, focusables));
          }
        }}
      >
        <div className="dialog-head">
          <h2 className="dialog-title">{title}</h2>
          <button type="button" className="icon-button" aria-label="Close" onClick={onCancel}>
            <CloseIcon />
          </button>
        </div>
        {children}
      </div>
    </Backdrop>
  );
}

/** The actions row: a spacer, "Cancel", then the form's submit button. */
export function DialogActions({
  onCancel,
  submitLabel,
  submitDisabled = false,
}: {
  onCancel: () => void;
  submitLabel: string;
  submitDisabled?: boolean;
}) {
  return (
    <div className="dialog-actions">
      <span className="spacer" />
      <button type="button" className="btn secondary" onClick={onCancel}>
        Cancel
      </button>
      <button type="submit" className="btn primary" disabled={submitDisabled}>
        {submitLabel}
      </button>
    </div>
  );
}
