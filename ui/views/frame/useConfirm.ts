// The frame's one confirmation dialog: the request it shows, if any. Leaving a
// page whose save failed asks through it too; agreeing drops the failed edits.
import { useEffect, useState } from "react";
import type { ConfirmRequest } from "../controls/confirmRequest";
import { setAsk } from "../controls/pageSaves";

export function useConfirm(): [ConfirmRequest | null, (request: ConfirmRequest | null) => void] {
  const [confirm, setConfirm] = useState<ConfirmRequest | null>(null);
  useEffect(
    () =>
      setAsk((proceed) =>
        setConfirm({
          message: "Discard unsaved changes?",
          confirmLabel: "Discard",
          onConfirm: proceed,
        }),
      ),
    [],
  );
  return [confirm, setConfirm];
}
