// Dated open tasks as an iCalendar file that calendar apps import: a day is an
// all-day event, a time a 30-minute event (or up to its end time), in the
// device's local time ("floating"), and a recurring task repeats by its rule.
import ical, { ICalEventRepeatingFreq, ICalWeekday } from "ical-generator";
import { addDays } from "../dates";
import type { DueValue, RecurrenceRule } from "../dates/types";
import type { State } from "./entities";
import { isProjectUnavailable } from "./projectHierarchy";

const WEEKDAYS = [
  ICalWeekday.SU,
  ICalWeekday.MO,
  ICalWeekday.TU,
  ICalWeekday.WE,
  ICalWeekday.TH,
  ICalWeekday.FR,
  ICalWeekday.SA,
];
const TIMED_MINUTES = 30;

function localDate(date: string, time: string | null): Date {
  const [year, month, day] = date.split("-").map(Number);
  const [hour, minute] = (time ?? "00:00").split(":").map(Number);
  return new Date(year, month - 1, day, hour, minute);
}

function repeating(rule: RecurrenceRule) {
  switch (rule.unit) {
    case "day":
      return { freq: ICalEventRepeatingFreq.DAILY, interval: rule.interval };
    case "weekday":
      return {
        freq: ICalEventRepeatingFreq.WEEKLY,
        interval: 1,
        byDay: [1, 2, 3, 4, 5].map((day) => WEEKDAYS[day]),
      };
    case "week":
      return {
        freq: ICalEventRepeatingFreq.WEEKLY,
        interval: rule.interval,
        ...(rule.weekdays ? { byDay: rule.weekdays.map((day) => WEEKDAYS[day]) } : {}),
      };
    case "month":
      return {
        freq: ICalEventRepeatingFreq.MONTHLY,
        interval: rule.interval,
        ...(rule.dayOfMonth ? { byMonthDay: rule.dayOfMonth } : {}),
      };
  }
}

function span(due: DueValue): { start: Date; end: Date; allDay: boolean } {
  if (due.time === null) {
    return {
      start: localDate(due.date, null),
      end: localDate(addDays(due.date, 1), null),
      allDay: true,
    };
  }
  const start = localDate(due.date, due.time);
  const end = due.endTime
    ? localDate(due.date, due.endTime)
    : new Date(start.getTime() + TIMED_MINUTES * 60_000);
  return { start, end, allDay: false };
}

/** The calendar of the open dated tasks, of one project and its sub-projects or of all. */
export function calendarExport(state: State, projectIds: ReadonlySet<string> | null): string {
  const calendar = ical({
    name: "Tallyfern",
    prodId: { company: "Tallyfern", product: "Tallyfern" },
  });
  for (const task of state.tasks.values()) {
    if (task.deleted || task.completedAt !== null || task.due === null) continue;
    if (task.projectId !== null && isProjectUnavailable(state, task.projectId)) continue;
    if (projectIds !== null && (task.projectId === null || !projectIds.has(task.projectId)))
      continue;
    const project = task.projectId === null ? null : state.projects.get(task.projectId);
    calendar.createEvent({
      id: `${task.id}@tallyfern`,
      summary: task.title,
      description: task.description || null,
      categories: project ? [{ name: project.name }] : [],
      ...span(task.due),
      floating: true,
      stamp: new Date(task.createdAt),
      repeating: task.due.recurrence ? repeating(task.due.recurrence) : null,
    });
  }
  return calendar.toString();
}
