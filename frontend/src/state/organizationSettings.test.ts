import { describe, expect, it } from "vitest";
import { COMPLETE_SETTINGS } from "../../test/organizationSettings";
import { completeOrganizationSettings } from "./organizationSettings";
import { loginStatusUser, reseedUser, type StoredUser } from "./records";

const { isArchived: _dropped, ...withoutIsArchived } = COMPLETE_SETTINGS;

describe("organisation settings handed to the program", () => {
  it("keeps a complete record, without keys the program does not know", () => {
    expect(completeOrganizationSettings({ ...COMPLETE_SETTINGS, setupCompleted: true })).toEqual(COMPLETE_SETTINGS);
    expect(completeOrganizationSettings({ ...COMPLETE_SETTINGS, weeklyOff: [], callTimeout: 4_294_967_295 })).not.toBeNull();
  });

  it.each([
    ["the service's partial reply", { setupCompleted: true, enableScreenRecording: false }],
    ["nothing", null],
    ["a missing field", withoutIsArchived],
    ["a null field", { ...COMPLETE_SETTINGS, weekStartsOn: null }],
    ["a switch for a number", { ...COMPLETE_SETTINGS, callTimeout: true }],
    ["a number beyond 32 bits", { ...COMPLETE_SETTINGS, callTimeout: 4_294_967_296 }],
    ["a fraction", { ...COMPLETE_SETTINGS, lateHourTimestamp: 1.5 }],
    ["a negative id", { ...COMPLETE_SETTINGS, id: -1 }],
    ["a number for a text", { ...COMPLETE_SETTINGS, shiftLength: 480 }],
    ["a switch for a text", { ...COMPLETE_SETTINGS, approveManualTime: true }],
    ["a number among the days off", { ...COMPLETE_SETTINGS, weeklyOff: ["SUNDAY", 6] }],
    ["a list", [COMPLETE_SETTINGS]],
  ])("sends null for %s", (_name, settings) => {
    expect(completeOrganizationSettings(settings)).toBeNull();
  });

  it("both user forms carry the settings only when complete", () => {
    const user = (organisationSettings: unknown): StoredUser => ({
      userId: 42,
      userName: "Dana Reyes",
      userEmail: "dana@example.com",
      userTimezone: null,
      organisation: "Acme Works",
      organisationId: 3,
      accessLevel: "user",
      organisationSettings,
    });
    expect(loginStatusUser(user(COMPLETE_SETTINGS), "t").organization_settings).toEqual(COMPLETE_SETTINGS);
    expect(reseedUser(user(COMPLETE_SETTINGS)).organizationSettings).toEqual(COMPLETE_SETTINGS);
    expect(loginStatusUser(user({ timezone: "UTC" }), "t").organization_settings).toBeNull();
    expect(reseedUser(user({ timezone: "UTC" })).organizationSettings).toBeNull();
  });
});
