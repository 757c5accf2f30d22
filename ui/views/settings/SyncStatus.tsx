// When the last sync succeeded, kept current while it shows, and "Sync now".
import { useEffect, useState } from "react";
import { useTodoActions, useTodoState } from "../../app/todoHooks";
import { syncedAgo } from "./syncedAgo";

const REFRESH_MS = 30_000;

export function SyncStatus() {
  const syncedAt = useTodoState((fields) => fields.syncedAt);
  const syncing = useTodoState((fields) => fields.syncing);
  const actions = useTodoActions();
  // Re-renders now and then so that "2 minutes ago" moves on.
  const [, setTick] = useState(0);
  useEffect(() => {
    const timer = setInterval(() => setTick((tick) => tick + 1), REFRESH_MS);
    return () => clearInterval(timer);
  }, []);
  const now = new Date();

  return (
    <div className="settings-actions">
      <span className="settings-text" role="status">
        {syncing ? "Syncing…" : syncedAgo(syncedAt, now)}
      </span>
      <span className="spacer" />
      <button
        type="button"
        className="btn secondary"
        disabled={syncing}
        onClick={() => void actions.sync(true)}
      >
        Sync now
      </button>
    </div>
  );
}
