import { useAtomValue } from "jotai";
import { Check } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { toast } from "../notify/toast";
import { UpdateSection } from "../layout/UpdateSection";
import { userState } from "../state/atoms";
import { LoadFailure } from "../ui/LoadFailure";
import { PreferencesSection } from "./PreferencesSection";
import { ProfileSection } from "./ProfileSection";
import { ReminderSection } from "./ReminderSection";
import { SwitchRow } from "./SwitchRow";
import { useProfile } from "./useProfile";
import { useSwitches } from "./useSwitches";

export const SECTIONS = [
  { key: "profile", label: "My Profile" },
  { key: "preferences", label: "Preferences" },
  { key: "tracking", label: "Tracking" },
  { key: "startups", label: "Start-ups" },
  { key: "reminder", label: "Reminder" },
  { key: "language", label: "Language" },
  { key: "update", label: "Update" },
] as const;
type SectionKey = (typeof SECTIONS)[number]["key"];

/** Marks the section that fills most of the top fifth of the scroll area; paused after a click on the list. */
function useActiveSection(area: React.RefObject<HTMLDivElement | null>, ready: boolean) {
  const [active, setActive] = useState<SectionKey>("profile");
  const pausedUntil = useRef(0);
  useEffect(() => {
    if (!ready || !area.current || typeof IntersectionObserver === "undefined") return;
    const shares = new Map<string, number>();
    const observer = new IntersectionObserver(
      (entries) => {
        for (const entry of entries) shares.set(entry.target.id, entry.intersectionRatio);
        if (Date.now() < pausedUntil.current) return;
        const best = [...shares.entries()].filter(([, share]) => share > 0).sort((a, b) => b[1] - a[1])[0];
        if (best) setActive((current) => (current === best[0] ? current : (best[0] as SectionKey)));
      },
      { root: area.current, rootMargin: "0px 0px -80% 0px", threshold: [0.25, 0.5, 0.75] },
    );
    for (const { key } of SECTIONS) {
      const section = area.current.querySelector(`#${key}`);
      if (section) observer.observe(section);
    }
    return () => observer.disconnect();
  }, [area, ready]);
  const jump = (key: SectionKey) => {
    pausedUntil.current = Date.now() + 1000;
    setActive(key);
    area.current?.querySelector(`#${key}`)?.scrollIntoView({ behavior: "smooth", block: "start" });
  };
  return { active, jump };
}

function Section({ id, title, children }: { id: SectionKey; title: string; children: ReactNode }) {
  return (
    <section id={id} aria-labelledby={`${id}-title`} className="mb-10">
      <h2 id={`${id}-title`} className="mb-4 text-lg font-semibold">
        {title}
      </h2>
      {children}
    </section>
  );
}

export function SettingsScreen() {
  const userId = String(useAtomValue(userState).userId ?? "");
  const profile = useProfile(userId);
  const switches = useSwitches(userId);
  const area = useRef<HTMLDivElement>(null);
  const { active, jump } = useActiveSection(area, !profile.loading);

  return (
    <div className="flex h-full gap-6 p-6">
      <nav aria-label="Settings sections" className="w-48 shrink-0 space-y-1">
        {SECTIONS.map(({ key, label }) => (
          <button
            key={key}
            type="button"
            aria-current={active === key}
            onClick={() => jump(key)}
            className={`flex w-full items-center justify-between rounded-md px-3 py-2 text-left text-sm ${
              active === key ? "bg-blue-50 font-medium text-gray-900" : "text-muted-foreground hover:bg-accent"
            }`}
          >
            {label}
            {active === key && <Check className="h-4 w-4" aria-hidden />}
          </button>
        ))}
      </nav>
      <div ref={area} className="scrollbar-hidden flex-1 overflow-y-auto pr-2">
        <Section id="profile" title="My Profile">
          {profile.failed ? (
            <LoadFailure message="Your profile could not be loaded." onRetry={profile.reload} />
          ) : profile.loading ? (
            <p className="text-sm text-gray-600">Loading your profile…</p>
          ) : (
            <ProfileSection loaded={profile.loaded} busy={profile.saving} onSave={profile.save} />
          )}
        </Section>
        <Section id="preferences" title="Preferences">
          {profile.failed ? (
            <p className="text-sm text-gray-600">Shown once your profile has loaded.</p>
          ) : (
            <PreferencesSection preferences={profile.preferences} />
          )}
        </Section>
        <Section id="tracking" title="Tracking">
          <SwitchRow
            id="notify-tracking-starts"
            label="Notify When Tracking Starts"
            description="You will receive notifications when tracking begins automatically, such as following a designated pause or at the start of each day."
            checked={switches.notify}
            onChange={switches.setNotify}
          />
          <SwitchRow
            id="auto-start-tracking"
            label="Auto-start Tracking Each Day"
            description="When enabled, tracking will automatically commence at the first instance of computer usage after 8 AM each day, provided you are signed into the application."
            checked={switches.autoStart}
            disabled={!switches.launch}
            onChange={switches.setAutoStart}
            onDisabledClick={() => toast.warning("You need to enable 'Launch at sign-in' to access this feature.")}
          >
            {!switches.launch && <p className="mt-1 text-xs text-amber-800">Enable "Launch at sign-in" to use this option.</p>}
          </SwitchRow>
        </Section>
        <Section id="startups" title="Start-ups">
          <SwitchRow
            id="launch-at-signin"
            label="Launch at sign-in"
            description="The application opens automatically when your OS starts up. (It won’t start tracking until you click “Start Tracking.”)"
            checked={switches.launch}
            disabled={switches.launchBusy}
            onChange={(value) => void switches.toggleLaunch(value)}
          />
        </Section>
        <Section id="reminder" title="Reminder">
          <ReminderSection key={profile.preferences.weeklyOff.join()} weeklyOff={profile.preferences.weeklyOff} />
        </Section>
        <Section id="language" title="Language">
          <label htmlFor="language-select" className="mb-1 block text-sm font-medium">
            Select Language
          </label>
          <select id="language-select" value="en-US" onChange={() => undefined} className="rounded-md border px-3 py-2 text-sm">
            <option value="en-US">English (US)</option>
          </select>
        </Section>
        <Section id="update" title="Update">
          <UpdateSection />
        </Section>
        {/* Room to scroll the last section to the top. */}
        <div className="h-[60vh]" aria-hidden />
      </div>
    </div>
  );
}
