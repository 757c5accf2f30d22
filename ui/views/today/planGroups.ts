// The three groups of Today, in the order the plan lists them.
import type { TodayGroups } from "../../domain/tasks";

export type PlanGroupId = keyof TodayGroups;

export const PLAN_GROUPS: readonly { id: PlanGroupId; label: string }[] = [
  { id: "overdue", label: "Overdue" },
  { id: "allDay", label: "All-day" },
  { id: "timeBlocked", label: "Time-blocked" },
];
