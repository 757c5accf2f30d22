// The sync connection: server URL and token, and the full resync.
import { useEffect, useRef, useState, type FormEvent } from "react";
import { useTodoActions, useTodoState } from "../../app/todoHooks";
import { hostInvoker } from "../../core/hostInvoker";
import { credentialStoreName } from "../../sync/connection";
import {
  loadConnection,
  removeToken,
  saveConnection,
  tokenState,
  type FormMessage,
  type TokenState,
} from "../../sync/connectionSettings";
import { EXAMPLE_PRIVATE_URL, REACHABLE_SERVERS } from "../../sync/serverUrl";
import { ConfirmDialog } from "../controls/ConfirmDialog";
import type { Platform } from "../../core/platform";
import { SyncStatus } from "./SyncStatus";

export function SyncSection({ platform }: { platform: Platform }) {
  const log = useTodoState((fields) => fields.log);
  const syncing = useTodoState((fields) => fields.syncing);
  const actions = useTodoActions();
  const storeName = credentialStoreName(platform);
  const device = platform === "mac" ? "this Mac" : "this computer";
  const [url, setUrl] = useState("");
  const [token, setToken] = useState("");
  const [saved, setSaved] = useState<TokenState>(tokenState(null));
  const [message, setMessage] = useState<FormMessage>(null);
  const [confirming, setConfirming] = useState(false);
  // The saved URL arrives after the keyring answers: it must not wipe what was typed since.
  const urlTyped = useRef(false);

  useEffect(() => {
    if (!log) return;
    let live = true;
    void loadConnection(log, hostInvoker, storeName).then((loaded) => {
      if (!live) return;
      if (!urlTyped.current) setUrl(loaded.url);
      setSaved(loaded.token);
      if (loaded.message) setMessage(loaded.message);
    });
    return () => {
      live = false;
    };
  }, [log, storeName]);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setMessage(null);
    if (!log) return;
    const outcome = await saveConnection(log, hostInvoker, { url, token }, saved);
    setMessage(outcome.message);
    if (!outcome.saved) return;
    setUrl(outcome.url);
    setSaved(outcome.token);
    setToken("");
    void actions.sync(true);
  };

  const remove = async () => {
    const outcome = await removeToken(hostInvoker);
    if ("token" in outcome) setSaved(outcome.token);
    setMessage(outcome.message);
  };

  return (
    <div className="settings-section">
      <form className="settings-group" onSubmit={(event) => void submit(event)}>
        <h4 className="settings-group-title">Server</h4>
        <label className="settings-field">
          <span className="settings-label">Server URL</span>
          <input
            className="text-input"
            value={url}
            onChange={(event) => {
              urlTyped.current = true;
              setUrl(event.target.value);
            }}
            placeholder={EXAMPLE_PRIVATE_URL}
            autoCapitalize="off"
            autoCorrect="off"
            spellCheck={false}
          />
          <span className="settings-help">{REACHABLE_SERVERS}</span>
        </label>
        <label className="settings-field">
          <span className="settings-label">Token: {saved.status}</span>
          <input
            className="text-input"
            type="password"
            value={token}
            onChange={(event) => setToken(event.target.value)}
            placeholder={saved.saved ? "Leave empty to keep the saved token" : "Access token"}
            autoComplete="off"
          />
          <span className="settings-help">Stored in {storeName}.</span>
        </label>
        <p
          className={message ? `settings-message ${message.kind}` : "settings-message"}
          role={message?.kind === "error" ? "alert" : "status"}
        >
          {message?.text}
        </p>
        <div className="settings-actions">
          {saved.saved && (
            <button type="button" className="btn danger" onClick={() => void remove()}>
              Remove token
            </button>
          )}
          <span className="spacer" />
          <button type="submit" className="btn primary">
            Save
          </button>
        </div>
      </form>
      <div className="settings-group">
        <h4 className="settings-group-title">Status</h4>
        <SyncStatus />
      </div>
      <div className="settings-group">
        <h4 className="settings-group-title">Resync</h4>
        <p className="settings-text">
          Only after restoring the server from a backup: re-sends every change on {device} and
          downloads everything again.
        </p>
        <div className="settings-actions">
          <button
            type="button"
            className="btn secondary"
            disabled={syncing}
            onClick={() => setConfirming(true)}
          >
            Full resync
          </button>
        </div>
      </div>
      {confirming && (
        <ConfirmDialog
          message={`Full resync: send every change on ${device} to the server again and download everything again? Use this after restoring the server from a backup.`}
          confirmLabel="Full resync"
          onConfirm={() => {
            setConfirming(false);
            void actions.fullResync();
          }}
          onCancel={() => setConfirming(false)}
        />
      )}
    </div>
  );
}
