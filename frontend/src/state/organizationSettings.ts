// The organisation's settings as the program's user record takes them: all
// 33 fields, none of them null. The service's sign-in reply often carries
// only some of them, and the program refuses a user whose settings are not
// whole, so the page hands the settings over only when they are complete.
import { z } from "../zod";

const text = z.string();
const flag = z.boolean();
// Whole numbers the program reads as unsigned integers; JSON writes safe integers without a fraction or exponent.
const u64 = z.int().check(z.gte(0));
const u32 = z.int().check(z.gte(0), z.lte(4_294_967_295));

export const organizationSettingsSchema = z.object({
  id: u64,
  organisationId: u64,
  organisationTimezone: text,
  weekStartsOn: text,
  weeklyOff: z.array(text),
  trackingType: text,
  blurScreenshots: flag,
  callTimeout: u32,
  approveManualTime: text,
  trackSilentTime: text,
  autostartTracking: flag,
  useSchedules: flag,
  useProjectAndTasks: flag,
  managerCanCreateProjects: flag,
  managerCanInviteUsers: flag,
  managerCanSetRatings: flag,
  managerCanSetupSchedules: flag,
  userCanRequestLeave: flag,
  userCanSeePreferences: flag,
  shiftLength: text,
  shiftStartTime: text,
  defaultUserScheduleDuration: text,
  defaultBusinessUnitScheduleDuration: text,
  timezoneOptimizedForBusinessUnit: flag,
  extraWorkHoursPerDay: text,
  lateHourTimestamp: u64,
  considerWeekendWorkAsWLB: flag,
  websiteAppReporting: text,
  removeQueryParams: flag,
  runAsSystemAdmin: flag,
  isArchived: flag,
  createdAt: text,
  updatedAt: text,
});

export type OrganizationSettings = z.infer<typeof organizationSettingsSchema>;

/** The settings with only the record's fields when they are complete and well typed; otherwise null. */
export function completeOrganizationSettings(value: unknown): OrganizationSettings | null {
  const parsed = organizationSettingsSchema.safeParse(value);
  return parsed.success ? parsed.data : null;
}
