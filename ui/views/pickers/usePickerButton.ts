// The button side of a picker: whether it is open, closing with or without
// the focus back on the button, and telling the owner when it opens and closes.
import { useCallback, useEffect, useRef, useState } from "react";
import { useOverlay } from "../controls/overlays";

export function usePickerButton(onOpenChange?: (open: boolean) => void) {
  const [open, setOpen] = useState(false);
  const [button, setButtonState] = useState<HTMLButtonElement | null>(null);
  // Only ever set, never cleared: an update while the button unmounts would run
  // its owner's effects early, in the middle of the press that closed its pop-up.
  const setButton = useCallback((element: HTMLButtonElement | null) => {
    if (element) setButtonState(element);
  }, []);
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
