// The dimmed layer under a modal, over the whole window; a press on it, not
// on the modal, cancels.
import type { ReactNode } from "react";
import { createPortal } from "react-dom";

export function Backdrop({ onCancel, children }: { onCancel: () => void; children: ReactNode }) {
  return createPortal(
    <div
      className="backdrop"
      onMouseDown={(event) => {
        if (event.target !== event.currentTarget) return;
        // Keeps the press from taking the focus off the element the dialog gave it back to.
        event.preventDefault();
        onCancel();
      }}
    >
      {children}
    </div>,
    document.body,
  );
}
