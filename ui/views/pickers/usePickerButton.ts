// The button side of a picker: whether it is open, closing with or without
// the focus back on the button, and telling the owner when it opens and closes.
import { useEffect, useRef, useState } from "react";
import { useOverlay } from "../controls/overlays";

export function usePickerButton(onOpenChange?: (open: boolean) => void) {
  const [open, setOpen] = useState(false);
  const [button, setButton] = useState<HTMLButtonElement | null>(null);
  const close = (refocus: boolean) => {
    setOpen(false);
    if (refocus) button?.focus();
  };
  useOverlay("picker", open, () => close(true));

  const onOpenChangeRef = useRef(onOpenChange);
  useEffect(() => {
    onOpenChangeRef.current = onOpenChange;
  });
  useEffect(() => {
    if (!open) return undefined;
    onOpenChangeRef.current?.(true);
    return () => onOpenChangeRef.current?.(false);
  }, [open]);

  const toggle = () => setOpen((was) => !was);
  return { open, toggle, close, button, setButton };
}
