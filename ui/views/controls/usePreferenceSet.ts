// A stored set of ids as React state: each toggle is written back at once.
import { useCallback, useState } from "react";
import { readSet, writeSet } from "./preferences";

export function usePreferenceSet(key: string): [ReadonlySet<string>, (id: string) => void] {
  const [members, setMembers] = useState<ReadonlySet<string>>(() => readSet(key));
  const toggle = useCallback(
    (id: string) => {
      setMembers((current) => {
        const next = new Set(current);
        if (next.has(id)) next.delete(id);
        else next.add(id);
        writeSet(key, next);
        return next;
      });
    },
    [key],
  );
  return [members, toggle];
}
