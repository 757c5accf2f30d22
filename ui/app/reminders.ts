// Desktop reminders for timed tasks. Nothing is stored: every hand-over of the
// state recomputes the reminders of the next 24 hours, and the shown set keeps
// each reminder (task, time and title) from appearing twice.
import type { State } from "../domain/entities";
import { isProjectUnavailable } from "../domain/projectHierarchy";
import type { ReminderScheduler } from "./collaborators";

export const LOOK_AHEAD_MS = 86_400_000;
export const RECHECK_MS = 1_800_000;
const LONGEST_DELAY_MS = 2_147_483_647;

export interface Reminder {
  taskId: string;
  at: Date;
  title: string;
}

export interface ReminderDeps {
  requestPermission(): Promise<boolean>;
  notify(text: string): Promise<void> | void;
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  setInterval(callback: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
  now(): Date;
}

export interface ActiveReminderScheduler extends ReminderScheduler {
  activeKeys(): string[];
}

export function reminderKey(reminder: Reminder): string {
  return `${reminder.taskId}|${reminder.at.getTime()}|${reminder.title}`;
}

const DATE_PATTERN = /^(\d{4})-(\d{2})-(\d{2})$/;
const TIME_PATTERN = /^(\d{2}):(\d{2})$/;

/** The local moment of a due date and time, or null when either is not a real one. */
function localMoment(date: string, time: string): Date | null {
  const d = DATE_PATTERN.exec(date);
  const t = TIME_PATTERN.exec(time);
  if (!d || !t) return null;
  const [year, month, day, hour, minute] = [d[1], d[2], d[3], t[1], t[2]].map(Number);
  if (hour > 23 || minute > 59) return null;
  const at = new Date(year, month - 1, day, hour, minute);
  const sameDay = at.getFullYear() === year && at.getMonth() === month - 1 && at.getDate() === day;
  return sameDay ? at : null;
}

/** Reminders strictly later than `after`, by time and then task id. */
export function remindersOf(state: State, after: Date): Reminder[] {
  const reminders: Reminder[] = [];
  for (const task of state.tasks.values()) {
    if (task.deleted || task.completedAt !== null || !task.due?.time) continue;
    if (isProjectUnavailable(state, task.projectId)) continue;
    const at = localMoment(task.due.date, task.due.time);
    if (at && at.getTime() > after.getTime())
      reminders.push({ taskId: task.id, at, title: task.title });
  }
  return reminders.sort(
    (a, b) =>
      a.at.getTime() - b.at.getTime() || (a.taskId < b.taskId ? -1 : a.taskId > b.taskId ? 1 : 0),
  );
}

export function createReminderScheduler(deps: ReminderDeps): ActiveReminderScheduler {
  const armed = new Map<string, { reminder: Reminder; timer: unknown }>();
  // Shown keys with their reminder's time, forgotten a day after it.
  const fired = new Map<string, number>();
  let latest: State | null = null;
  let permission: Promise<boolean> | null = null;
  let granted = false;
  let refresh: unknown = null;

  const show = (key: string, reminder: Reminder) => {
    fired.set(key, reminder.at.getTime());
    try {
      Promise.resolve(deps.notify(reminder.title)).catch(() => undefined);
    } catch {
      // A notification that cannot be shown is not retried.
    }
  };

  const arm = (key: string, reminder: Reminder) => {
    const delay = Math.min(
      Math.max(reminder.at.getTime() - deps.now().getTime(), 0),
      LONGEST_DELAY_MS,
    );
    const entry = { reminder, timer: null as unknown };
    entry.timer = deps.setTimeout(() => expire(key, entry), delay);
    armed.set(key, entry);
  };

  const expire = (key: string, entry: { reminder: Reminder }) => {
    if (armed.get(key) !== entry) return;
    armed.delete(key);
    if (deps.now().getTime() < entry.reminder.at.getTime()) arm(key, entry.reminder);
    else show(key, entry.reminder);
  };

  const reconcile = () => {
    if (latest === null || !granted) return;
    const now = deps.now().getTime();
    const horizon = now + LOOK_AHEAD_MS;
    let from = now;
    for (const { reminder } of armed.values()) {
      from = Math.min(from, reminder.at.getTime() - 1);
    }
    const wanted = new Map<string, Reminder>();
    for (const reminder of remindersOf(latest, new Date(from))) {
      if (reminder.at.getTime() > horizon) break;
      const key = reminderKey(reminder);
      if (!fired.has(key) && (reminder.at.getTime() > now || armed.has(key))) {
        wanted.set(key, reminder);
      }
    }
    for (const [key, entry] of armed) {
      if (wanted.has(key)) continue;
      deps.clearTimeout(entry.timer);
      armed.delete(key);
    }
    for (const [key, reminder] of wanted) {
      const entry = armed.get(key);
      if (entry && reminder.at.getTime() <= now) {
        deps.clearTimeout(entry.timer);
        armed.delete(key);
        show(key, reminder);
      } else if (!entry) {
        arm(key, reminder);
      }
    }
    for (const [key, at] of fired) {
      if (at <= now - LOOK_AHEAD_MS) fired.delete(key);
    }
  };

  return {
    async apply(state) {
      latest = state;
      permission ??= deps.requestPermission().catch(() => false);
      if (!(await permission)) return;
      granted = true;
      refresh ??= deps.setInterval(reconcile, RECHECK_MS);
      reconcile();
    },
    reconcile,
    stop() {
      for (const entry of armed.values()) deps.clearTimeout(entry.timer);
      armed.clear();
      if (refresh !== null) deps.clearInterval(refresh);
      refresh = null;
    },
    activeKeys: () => [...armed.keys()],
  };
}
