// The sidebar's "Sync now": the one part of the frame that a sync run redraws.
import { useTodoActions, useTodoState } from "../../app/todoHooks";
import { SyncIcon } from "../controls/icons";

export function SyncButton() {
  const syncing = useTodoState((fields) => fields.syncing);
  const { sync } = useTodoActions();
  return (
    <button
      type="button"
      className="footer-button"
      disabled={syncing}
      onClick={() => void sync(true)}
    >
      <SyncIcon size={16} />
      {syncing ? "Syncing…" : "Sync now"}
    </button>
  );
}
