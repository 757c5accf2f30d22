// The frame every modal dialog shares: backdrop, labelled dialog, head with a
// close button, Escape and backdrop press as cancel, and focus kept inside.
import "./buttons.css";
import "./dialogs.css";
import { useEffect, useRef, type ReactNode } from "react";
import { Backdrop } from "./Backdrop";
import { elementsOf, trapTab } from "./focusables";
import { CloseIcon } from "./icons";
import { useOverlay } from "./overlays";

export interface ModalFrameProps {
  /** An alert dialog asks for a confirmation. */
  role?: "dialog" | "alertdialog";
  label: string;
  onCancel: () => void;
  /** Which elements the Tab trap cycles through; each dialog names its own. */
  focusables: string;
  /** The element that takes the focus on opening. */
  initialFocus: string;
  className?: string;
  children: ReactNode;
}

/** The modal frame alone: backdrop, role, label, Escape, the Tab trap, the first focus. */
export function ModalFrame({
  role = "dialog",
  label,
  onCancel,
  focusables,
  initialFocus,
  className,
  children,
}: ModalFrameProps) {
  const dialogRef = useRef<HTMLDivElement>(null);
  useOverlay(role === "alertdialog" ? "confirm" : "dialog", true, onCancel);

  useEffect(() => {
    dialogRef.current?.querySelector<HTMLElement>(initialFocus)?.focus();
  }, [initialFocus]);

  return (
    <Backdrop onCancel={onCancel}>
      <div
        ref={dialogRef}
        className={className ? `dialog ${className}` : "dialog"}
        role={role}
        aria-modal="true"
        aria-label={label}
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
        {children}
      </div>
    </Backdrop>
  );
}

export interface ModalDialogProps extends Omit<ModalFrameProps, "role" | "label"> {
  title: string;
  /** The accessible name; the title when not given. */
  label?: string;
}

/** The frame with its head: the title and a "Close" button. */
export function ModalDialog({ title, label, onCancel, children, ...frame }: ModalDialogProps) {
  return (
    <ModalFrame label={label ?? title} onCancel={onCancel} {...frame}>
      <div className="dialog-head">
        <h2 className="dialog-title">{title}</h2>
        <button type="button" className="icon-button" aria-label="Close" onClick={onCancel}>
          <CloseIcon />
        </button>
      </div>
      {children}
    </ModalFrame>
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
