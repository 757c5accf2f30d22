// The dimmed layer under a modal, over the whole window; a press on it, not
// on the modal, cancels. When the modal goes and leaves the focus nowhere,
// the focus goes back to where it was when the modal opened.
import { useEffect, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";

export function Backdrop({ onCancel, children }: { onCancel: () => void; children: ReactNode }) {
  // Read while rendering, before the modal's own effects move the focus in.
  const [opener] = useState(() => document.activeElement);
  useEffect(
    () => () => {
      const lost = document.activeElement === null || document.activeElement === document.body;
      if (lost && opener instanceof HTMLElement && opener.isConnected) opener.focus();
    },
    [opener],
  );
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
