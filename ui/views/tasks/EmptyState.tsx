// What an empty list shows: a small illustration and a nudge, or "Loading…".
import { KeyHint } from "./KeyHint";

export function EmptyState({ ready }: { ready: boolean }) {
  if (!ready) return <p className="empty-loading">Loading…</p>;
  return (
    <div className="empty-state">
      <svg className="empty-art" width="148" height="104" viewBox="0 0 148 104" aria-hidden="true">
        <rect x="30" y="14" width="96" height="74" rx="10" fill="var(--art-back)" />
        <rect
          x="20"
          y="26"
          width="96"
          height="66"
          rx="10"
          fill="var(--art-card)"
          stroke="var(--art-line)"
        />
        <circle cx="38" cy="46" r="6" fill="none" stroke="var(--accent)" strokeWidth="2" />
        <rect x="52" y="43" width="48" height="6" rx="3" fill="var(--art-bar)" />
        <circle cx="38" cy="68" r="6" fill="none" stroke="var(--art-line)" strokeWidth="2" />
        <rect x="52" y="65" width="34" height="6" rx="3" fill="var(--art-bar)" />
      </svg>
      <h2 className="empty-title">All clear here</h2>
      <p className="empty-text">Enjoy the quiet, or press q to jot something down.</p>
      <KeyHint />
    </div>
  );
}
