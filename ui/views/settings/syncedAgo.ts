// "Synced 2 minutes ago": how long since the last good sync, in the system's language.

const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

export function syncedAgo(syncedAt: Date | null, now: Date, locale?: string): string {
  if (syncedAt === null) return "Not synced since the app started";
  const elapsed = Math.max(0, now.getTime() - syncedAt.getTime());
  if (elapsed < MINUTE) return "Synced just now";
  const words = new Intl.RelativeTimeFormat(locale, { numeric: "always" });
  if (elapsed < HOUR) return `Synced ${words.format(-Math.floor(elapsed / MINUTE), "minute")}`;
  if (elapsed < DAY) return `Synced ${words.format(-Math.floor(elapsed / HOUR), "hour")}`;
  return `Synced ${words.format(-Math.floor(elapsed / DAY), "day")}`;
}
