// The dimmed layer under a modal, over the whole window; a press on it, not
// on the modal, cancels.
import type { ReactNode } from "react";
import { createPortal } from "react-dom";

export function Backdrop({ onCancel, children }: { onCancel: () => void; children: ReactNode }) {
  return createPortal(
    <div
      className="backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) onCancel();
      }}
    >
      {children}
    </div>,
    document.body,
  );
}
