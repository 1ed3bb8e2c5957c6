import { useSetAtom } from "jotai";
import { useEffect, useMemo, useRef, useState, type FormEvent } from "react";
import { useNavigate } from "react-router-dom";
import type { Store } from "../bridge/bridge";
import { useSyncUserSettings } from "../api/profile";
import { authAtom, userState } from "../state/atoms";
import { runSignIn, type GeneralMessage, type SignInUi, type StatusLine } from "./signInFlow";
import type { FieldErrors } from "./validation";

/** The sign-in screen's state: the typed fields, what the last attempt reported, and the submit. */
export function useSignInForm(store: Store | null) {
  const navigate = useNavigate();
  const setAuth = useSetAtom(authAtom);
  const setUser = useSetAtom(userState);
  const syncUserSettings = useSyncUserSettings();
  const mounted = useRef(true);

  const [email, setEmail] = useState("");
  const [password, setPassword] = useState("");
  const [fieldErrors, setFieldErrors] = useState<FieldErrors>({});
  const [message, setMessage] = useState<GeneralMessage | null>(null);
  const [tokenStatus, setTokenStatus] = useState<StatusLine | null>(null);
  const [servicesStatus, setServicesStatus] = useState<StatusLine | null>(null);
  const [submitting, setSubmitting] = useState(false);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const ui = useMemo<SignInUi>(
    () => ({
      setFieldErrors,
      setMessage,
      setTokenStatus,
      setServicesStatus,
      setAuth,
      setUser,
      syncUserSettings,
      navigate: (path: string) => {
        if (mounted.current) void navigate(path, { replace: true });
      },
      store,
    }),
    [setAuth, setUser, syncUserSettings, navigate, store],
  );

  // Typing clears that field's error; after a general message it clears every message.
  const typed = (field: keyof FieldErrors, value: string, set: (v: string) => void) => {
    set(value);
    if (message) {
      setMessage(null);
      setFieldErrors({});
      setTokenStatus(null);
      setServicesStatus(null);
    } else if (fieldErrors[field]) {
      setFieldErrors((errors) => ({ ...errors, [field]: undefined }));
    }
  };

  // The fields are disabled while a sign-in runs, which drops the focus; a
  // sign-in that did not lead away gives it to the field in error, else the first.
  const attempted = useRef(false);
  useEffect(() => {
    if (submitting || !attempted.current) return;
    attempted.current = false;
    const field = fieldErrors.email || !fieldErrors.password ? "email" : "password";
    document.getElementById(field)?.focus();
  }, [submitting, fieldErrors]);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (submitting) return;
    setSubmitting(true);
    try {
      await runSignIn(email, password, ui);
    } finally {
      if (mounted.current) {
        attempted.current = true;
        setSubmitting(false);
      }
    }
  };

  return {
    email,
    password,
    fieldErrors,
    message,
    tokenStatus,
    servicesStatus,
    submitting,
    typeEmail: (value: string) => typed("email", value, setEmail),
    typePassword: (value: string) => typed("password", value, setPassword),
    submit,
  };
}
